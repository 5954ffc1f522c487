/*
 * Holds the current navigation record and passes new documents on to observers. A document from
 * the engine is parsed, swapped in under the lock, written to the user defaults and then
 * announced; a reader that comes before any document gets the record from the stored text instead.
 * Records are shared as const, so a reader can keep one after a newer document has replaced it.
 */
#include "im/client/VXNaviDataManager.h"

#include <algorithm>

#include "im/client/VXOperationAdapters.h"
#include "platform/base/Reset.h"
#include "platform/base/UserDefaults.h"

VXNaviDataManager& VXNaviDataManager::sharedInstance() {
    // Never destroyed: the engine's connection thread may still deliver during exit.
    static VXNaviDataManager* instance = [] {
        auto* manager = new VXNaviDataManager;
        base::registerReset([manager] { manager->reset(); });
        return manager;
    }();
    return *instance;
}

void VXNaviDataManager::setNaviDataDelegateListener(VXNaviDataListener& listener) {
    {
        std::lock_guard lock(mutex_);
        receiveNaviListener_ = &listener;
    }
    // Called after the lock is released, so the mutex is not held while the listener's code runs.
    listener.setDelegate(this);
}

void VXNaviDataManager::reset() {
    std::lock_guard lock(mutex_);
    receiveNaviListener_ = nullptr;
    naviData_.reset();
    observerArray_.clear();
}

void VXNaviDataManager::OnNaviData(const std::string& naviData) {
    std::shared_ptr<const VXNaviDataInfo> info = VXNaviDataInfo::decodeWithXmlString(naviData);
    std::vector<std::shared_ptr<VXNaviObserver>> observers;
    {
        std::lock_guard lock(mutex_);
        // Text that cannot be read as a document also replaces the previous record, with an empty
        // one.
        naviData_ = info;
        // The copy keeps the observers alive through the calls below; one removed meanwhile may
        // still be told of this document.
        observers = observerArray_;
    }
    // Setting a value writes the defaults' file at once.
    base::UserDefaults::standard().setString(naviData, kNaviDataKey);
    // Outside the lock: an observer may read the record or change the list.
    for (const auto& observer : observers) observer->OnNaviDataRefresh(info);
}

std::shared_ptr<const VXNaviDataInfo> VXNaviDataManager::getNaviData() {
    std::lock_guard lock(mutex_);
    if (naviData_) return naviData_;
    const auto stored = base::UserDefaults::standard().stringForKey(kNaviDataKey);
    if (!stored || stored->empty()) return nullptr;
    naviData_ = VXNaviDataInfo::decodeWithXmlString(*stored);
    return naviData_;
}

void VXNaviDataManager::addNaviObserver(std::shared_ptr<VXNaviObserver> observer) {
    if (!observer) return;
    std::lock_guard lock(mutex_);
    observerArray_.push_back(std::move(observer));
}

void VXNaviDataManager::removeNaviObserver(const std::shared_ptr<VXNaviObserver>& observer) {
    std::lock_guard lock(mutex_);
    std::erase(observerArray_, observer);
}
