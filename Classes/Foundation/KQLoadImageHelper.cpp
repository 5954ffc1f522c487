/*
 * Keeps one process-wide helper whose dictionary is made on first use. The helper stays allocated,
 * so the registered reset can reach it and drops only the dictionary.
 */
#include "Classes/Foundation/KQLoadImageHelper.h"

#include "platform/base/Reset.h"

KQLoadImageHelper& KQLoadImageHelper::sharedHelper() {
    static KQLoadImageHelper* helper = [] {
        auto* made = new KQLoadImageHelper;
        base::registerReset([made] {
            std::lock_guard lock(made->mutex_);
            made->dic_.reset();
        });
        return made;
    }();
    return *helper;
}

std::map<std::string, std::any>& KQLoadImageHelper::dic() {
    std::lock_guard lock(mutex_);
    if (!dic_) dic_ = std::make_unique<std::map<std::string, std::any>>();
    return *dic_;
}
