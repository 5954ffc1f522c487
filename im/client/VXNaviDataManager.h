#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "im/client/VXNaviDataInfo.h"

class VXNaviDataListener;

// Receives the navigation document text from the engine's navigation adapter.
class VXIMClientReceiveNaviDataDelegate {
  public:
    virtual ~VXIMClientReceiveNaviDataDelegate() = default;
    virtual void OnNaviData(const std::string& naviData) = 0;
};

// Told of every navigation document, on the thread that delivered it.
class VXNaviObserver {
  public:
    virtual ~VXNaviObserver() = default;
    virtual void OnNaviDataRefresh(const std::shared_ptr<const VXNaviDataInfo>& naviData) = 0;
};

// Keeps the last navigation document: parsed in memory, and its text in the standard user
// defaults under "VX_NAVIDATAINFO_KEY", so that its settings are known at the next start
// before any connection. Thread-safe: documents arrive on the engine's connection thread
// while the facade may read the record.
class VXNaviDataManager : public VXIMClientReceiveNaviDataDelegate {
  public:
    static constexpr const char* kNaviDataKey = "VX_NAVIDATAINFO_KEY";

    static VXNaviDataManager& sharedInstance();

    // Becomes the delegate of the engine's navigation adapter (before the adapter is
    // registered with the engine).
    void setNaviDataDelegateListener(VXNaviDataListener& listener);

    // Parses the text, keeps the record, stores the text and tells every observer in order.
    void OnNaviData(const std::string& naviData) override;

    // The kept record; before the first document of a run, the one parsed from the stored
    // text (kept from then on); null when no text, or an empty one, is stored.
    [[nodiscard]] std::shared_ptr<const VXNaviDataInfo> getNaviData();

    // Appends (no check for duplicates) / removes every entry that is observer.
    void addNaviObserver(std::shared_ptr<VXNaviObserver> observer);
    void removeNaviObserver(const std::shared_ptr<VXNaviObserver>& observer);

    VXNaviDataManager(const VXNaviDataManager&) = delete;
    VXNaviDataManager& operator=(const VXNaviDataManager&) = delete;

  private:
    VXNaviDataManager() = default;
    ~VXNaviDataManager() override = default;
    void reset();

    std::mutex mutex_;  // guards naviData_ and observerArray_
    VXNaviDataListener* receiveNaviListener_ = nullptr;
    std::shared_ptr<const VXNaviDataInfo> naviData_;
    std::vector<std::shared_ptr<VXNaviObserver>> observerArray_;
};
