#pragma once

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The process's one image-loading helper. It keeps a dictionary that nothing reads yet.
class KQLoadImageHelper {
  public:
    // Made once, under a lock, from any thread.
    static KQLoadImageHelper& sharedHelper();

    // Created on first use.
    std::map<std::string, std::any>& dic();

    KQLoadImageHelper(const KQLoadImageHelper&) = delete;
    KQLoadImageHelper& operator=(const KQLoadImageHelper&) = delete;

  private:
    KQLoadImageHelper() = default;

    std::mutex mutex_;
    std::unique_ptr<std::map<std::string, std::any>> dic_;
};
