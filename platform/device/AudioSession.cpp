/*
 * Keeps the audio session's category, activity, output route, event log and record permission in
 * one locked state that the otherwise stateless session object works on. Each operation builds an
 * event and passes it to take(), which logs it and hands back a scripted failure; the state
 * changes only when there is none. Permission comes from an answered prompt first and from the
 * setting otherwise, and requests made while it is undetermined queue until the prompt is
 * answered. Notifications and permission responses run after the lock is released, so they may
 * call the session again.
 */
#include "platform/device/AudioSession.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Reset.h"
#include "platform/base/Settings.h"

namespace device {
namespace {

// Mirrors the category for the output's mix, which must not wait on the session's lock.
std::atomic<bool> gCategoryLetsSoundsPlay{true};

// take() expects its caller to hold the mutex, while clear() locks it itself; the mutex is not
// recursive, so neither can be called the other way round.
struct AudioSessionState {
    mutable std::mutex mutex;
    std::string category = kAudioSessionCategoryPlayback;         // guarded by mutex
    bool active = false;                                          // guarded by mutex
    bool speaker = false;                                         // guarded by mutex
    std::vector<AudioSessionEvent> events;                        // guarded by mutex
    std::map<AudioSessionOperation, AudioSessionError> failures;  // guarded by mutex
    std::optional<bool> answered;                                 // guarded by mutex
    std::vector<std::function<void(bool)>> waiting;               // guarded by mutex

    // Queued permission responses are dropped without being called. The atomic is reset together
    // with the category, or the mix would go on following the old one.
    void clear() {
        std::lock_guard lock(mutex);
        category = kAudioSessionCategoryPlayback;
        gCategoryLetsSoundsPlay = true;
        active = false;
        speaker = false;
        events.clear();
        failures.clear();
        answered.reset();
        waiting.clear();
    }

    // Records the event; returns the scripted failure, if one was waiting for it.
    std::optional<AudioSessionError> take(AudioSessionEvent event) {
        // A scripted failure is erased as it is taken, so it hits one call and the next of the
        // same operation succeeds. The event is logged either way, with its outcome.
        std::optional<AudioSessionError> failure;
        if (auto it = failures.find(event.operation); it != failures.end()) {
            failure = std::move(it->second);
            failures.erase(it);
        }
        event.succeeded = !failure;
        events.push_back(std::move(event));
        return failure;
    }
};

// Allocated once and never deleted, so the state outlives every static object that might still use
// it at exit. The reset handler is registered in the same initializer and therefore only once.
AudioSessionState& sessionState() {
    static AudioSessionState* state = [] {
        auto* created = new AudioSessionState;
        base::registerReset([created] { created->clear(); });
        return created;
    }();
    return *state;
}

}  // namespace

AudioSession& AudioSession::sharedInstance() {
    static AudioSession* instance = new AudioSession;
    (void)sessionState();
    return *instance;
}

// An unknown category is logged as failed and returns before take(), so a failure scripted for
// SetCategory stays in wait for the next valid call.
std::optional<AudioSessionError> AudioSession::setCategory(const std::string& category) {
    AudioSessionState& s = sessionState();
    std::lock_guard lock(s.mutex);
    AudioSessionEvent event{.operation = AudioSessionOperation::SetCategory, .category = category};
    if (category != kAudioSessionCategoryRecord && category != kAudioSessionCategoryPlayback &&
        category != kAudioSessionCategoryPlayAndRecord) {
        event.succeeded = false;
        s.events.push_back(event);
        return AudioSessionError{-50, "unknown audio session category \"" + category + "\""};
    }
    if (auto failure = s.take(event)) return failure;
    s.category = category;
    // Stored while the lock is held, so that two threads setting categories cannot leave the
    // atomic disagreeing with the category.
    gCategoryLetsSoundsPlay = category != kAudioSessionCategoryRecord;
    return std::nullopt;
}

std::optional<AudioSessionError> AudioSession::overrideOutputAudioPort(bool speaker) {
    AudioSessionState& s = sessionState();
    std::lock_guard lock(s.mutex);
    AudioSessionEvent event{.operation = AudioSessionOperation::OverrideSpeaker, .speaker = speaker};
    if (auto failure = s.take(event)) return failure;
    s.speaker = speaker;
    return std::nullopt;
}

// The option counts for deactivation only: setActive(true, true) logs notifyOthers as false and
// posts nothing.
std::optional<AudioSessionError> AudioSession::setActive(bool active, bool notifyOthersOnDeactivation) {
    AudioSessionState& s = sessionState();
    bool notify = false;
    {
        std::lock_guard lock(s.mutex);
        AudioSessionEvent event{
            .operation = active ? AudioSessionOperation::Activate : AudioSessionOperation::Deactivate,
            .notifyOthers = !active && notifyOthersOnDeactivation};
        if (auto failure = s.take(event)) return failure;
        s.active = active;
        notify = event.notifyOthers;
    }
    // Posted with the lock released: observers run on this thread, and one that asks the session
    // for its state would otherwise lock the mutex a second time.
    if (notify) base::NotificationCenter::defaultCenter().post(kAudioSessionOthersMayResumeNotification);
    return std::nullopt;
}

std::string AudioSession::category() const {
    AudioSessionState& s = sessionState();
    std::lock_guard lock(s.mutex);
    return s.category;
}

bool AudioSession::categoryLetsSoundsPlay() const {
    return gCategoryLetsSoundsPlay.load(std::memory_order_relaxed);
}

bool AudioSession::isActive() const {
    AudioSessionState& s = sessionState();
    std::lock_guard lock(s.mutex);
    return s.active;
}

bool AudioSession::isSpeakerOverridden() const {
    AudioSessionState& s = sessionState();
    std::lock_guard lock(s.mutex);
    return s.speaker;
}

// One failure is held per operation, so a second call before the first is used replaces it.
void AudioSession::failNext(AudioSessionOperation operation, AudioSessionError error) {
    AudioSessionState& s = sessionState();
    std::lock_guard lock(s.mutex);
    s.failures[operation] = std::move(error);
}

std::vector<AudioSessionEvent> AudioSession::events() const {
    AudioSessionState& s = sessionState();
    std::lock_guard lock(s.mutex);
    return s.events;
}

// Counted from the log, so a deactivation that failed by script does not count, and a reset brings
// the count back to 0.
int AudioSession::othersNotifiedCount() const {
    AudioSessionState& s = sessionState();
    std::lock_guard lock(s.mutex);
    int count = 0;
    for (const AudioSessionEvent& event : s.events)
        if (event.operation == AudioSessionOperation::Deactivate && event.succeeded && event.notifyOthers)
            ++count;
    return count;
}

// An answer given to the prompt outranks the setting until it is forgotten or the state is reset.
RecordPermission AudioSession::recordPermission() const {
    AudioSessionState& s = sessionState();
    {
        std::lock_guard lock(s.mutex);
        if (s.answered) return *s.answered ? RecordPermission::Granted : RecordPermission::Denied;
    }
    const std::string setting = base::Settings::string("device.microphoneAccess", "granted");
    if (setting == "granted") return RecordPermission::Granted;
    if (setting == "undetermined") return RecordPermission::Undetermined;
    return RecordPermission::Denied;
}

// recordPermission() takes and releases the lock itself, so it has to be called before the lock
// below. An empty response is queued like any other and keeps the prompt up.
void AudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
    const RecordPermission known = recordPermission();
    if (known == RecordPermission::Undetermined) {
        AudioSessionState& s = sessionState();
        std::lock_guard lock(s.mutex);
        s.waiting.push_back(std::move(response));
        return;
    }
    if (response) response(known == RecordPermission::Granted);
}

// The answer is stored and the queue emptied under the lock before any response runs. A response
// that requests permission again is therefore answered at once instead of being queued.
bool AudioSession::answerRecordPermission(bool granted) {
    AudioSessionState& s = sessionState();
    std::vector<std::function<void(bool)>> waiting;
    {
        std::lock_guard lock(s.mutex);
        if (s.waiting.empty()) return false;
        s.answered = granted;
        waiting.swap(s.waiting);
    }
    for (auto& response : waiting)
        if (response) response(granted);
    return true;
}

void AudioSession::forgetRecordPermissionAnswer() {
    AudioSessionState& s = sessionState();
    std::lock_guard lock(s.mutex);
    s.answered.reset();
}

bool AudioSession::isRecordPermissionPromptShowing() const {
    AudioSessionState& s = sessionState();
    std::lock_guard lock(s.mutex);
    return !s.waiting.empty();
}

}  // namespace device
