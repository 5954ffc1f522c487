#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace device {

// The categories the app chooses between.
inline constexpr const char* kAudioSessionCategoryRecord = "AudioSessionCategoryRecord";
inline constexpr const char* kAudioSessionCategoryPlayback = "AudioSessionCategoryPlayback";
inline constexpr const char* kAudioSessionCategoryPlayAndRecord = "AudioSessionCategoryPlayAndRecord";

// Posted (object: none) when the session was deactivated with the option to notify other
// audio sessions, so that they may resume.
inline constexpr const char* kAudioSessionOthersMayResumeNotification =
    "AudioSessionOthersMayResumeNotification";

// Why an operation of the session failed.
struct AudioSessionError {
    int code = 0;
    std::string message;
};

enum class AudioSessionOperation { SetCategory, OverrideSpeaker, Activate, Deactivate };

// One operation the app asked of the session, in the order asked; failed ones included.
struct AudioSessionEvent {
    AudioSessionOperation operation = AudioSessionOperation::SetCategory;
    std::string category;       // SetCategory: the category asked for
    bool speaker = false;       // OverrideSpeaker: true routes to the loudspeaker
    bool notifyOthers = false;  // Deactivate: the others were to be told
    bool succeeded = true;
};

// Whether the app may record from the microphone.
enum class RecordPermission { Undetermined, Denied, Granted };

// The process's one audio session. It keeps its category, activity and route, and records
// every operation for tests and diagnostics. Of the category's rules the machine's output
// (the system audio backend's mix) follows one, as the phone does: while the category is the
// record one, the app's sounds are not heard.
// Tests script failures with failNext(). Thread-safe; observers of the notification run
// on the thread that deactivated the session.
class AudioSession {
  public:
    static AudioSession& sharedInstance();

    // Each returns the error that stopped it; the state is left as it was then.
    std::optional<AudioSessionError> setCategory(const std::string& category);
    std::optional<AudioSessionError> overrideOutputAudioPort(bool speaker);
    std::optional<AudioSessionError> setActive(bool active, bool notifyOthersOnDeactivation = false);

    [[nodiscard]] std::string category() const;
    // Whether the category lets the app's sounds be heard: all but the record category.
    // Cheap enough for the output's mix, which asks at every block.
    [[nodiscard]] bool categoryLetsSoundsPlay() const;
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] bool isSpeakerOverridden() const;

    // --- The record permission. The setting "device.microphoneAccess" says what the person
    // decided earlier: "granted" (the default), "denied", or "undetermined" (not asked yet).
    // Anything else counts as "denied". An answer given to a prompt replaces it.
    [[nodiscard]] RecordPermission recordPermission() const;
    // With the answer known, response runs before this returns, on this thread. While it is
    // undetermined the prompt stays up: response waits for answerRecordPermission().
    void requestRecordPermission(std::function<void(bool granted)> response);
    // The person answers the prompt: every waiting response runs, on this thread, in the order
    // asked. No prompt up: nothing happens (false).
    bool answerRecordPermission(bool granted);
    [[nodiscard]] bool isRecordPermissionPromptShowing() const;
    // The person resets the privacy settings: the setting counts again.
    void forgetRecordPermissionAnswer();

    // Makes the next call of that operation fail with the error (once).
    void failNext(AudioSessionOperation operation, AudioSessionError error);
    [[nodiscard]] std::vector<AudioSessionEvent> events() const;
    // How many deactivations told the others.
    [[nodiscard]] int othersNotifiedCount() const;

    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

  private:
    AudioSession() = default;
};

}  // namespace device
