#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/device/AudioRecorder.h"

// The observer of one recording; both are called on the main thread.
class VXVoiceRecorderDelegate {
  public:
    virtual ~VXVoiceRecorderDelegate() = default;
    virtual void VXVoiceAudioRecorderDidFinishRecording(bool success) = 0;
    virtual void VXVoiceAudioRecorderEncodeErrorDidOccur(const device::AudioSessionError& error) = 0;
};

// Records voice messages: the microphone into "tempAC.caf" in the app's tmp/ as 8 kHz mono
// 16-bit linear PCM, handed back as the file's bytes (what a voice content keeps and encodes
// to AMR when sending) and the recorded length. One per process, used from the main thread;
// isRecording() may be read from any thread (the new-message sound asks it).
class VXVoiceRecorder : public device::AudioRecorderDelegate {
  public:
    static VXVoiceRecorder& defaultVoiceRecorder();

    // Sets the session to record and starts; what the platform recorder's record() returned.
    bool startRecordWithObserver(std::weak_ptr<VXVoiceRecorderDelegate> observer);
    // Stops and discards a running recording (true), else false; the session goes back to
    // playback and is deactivated, telling others, either way.
    bool cancelRecord();
    // Ends the recording and calls block with the file's bytes and the length in seconds;
    // without a recording nothing happens and block is not called.
    void stopRecord(const std::function<void(const std::string& data, double duration)>& block);
    // The present loudness from 0 (-160 dB) to 1 (0 dB); 1 without a recorder.
    double updateMeters();

    [[nodiscard]] bool isRecording() const;
    [[nodiscard]] const device::AudioRecordSettings& recordSettings() const { return recordSettings_; }
    [[nodiscard]] const std::string& recordTempFileURL() const { return recordTempFileURL_; }
    [[nodiscard]] std::shared_ptr<device::AudioRecorder> recorder() const { return recorder_; }
    [[nodiscard]] std::shared_ptr<VXVoiceRecorderDelegate> voiceRecorderDelegate() const {
        return voiceRecorderDelegate_.lock();
    }

    void audioRecorderDidFinishRecording(device::AudioRecorder& recorder, bool successfully) override;
    void audioRecorderEncodeErrorDidOccur(device::AudioRecorder& recorder,
                                          const device::AudioSessionError& error) override;

  private:
    VXVoiceRecorder();
    void refreshIsRecording();
    void reset();

    device::AudioRecordSettings recordSettings_;
    std::string recordTempFileURL_;
    std::shared_ptr<device::AudioRecorder> recorder_;
    std::weak_ptr<VXVoiceRecorderDelegate> voiceRecorderDelegate_;
    std::weak_ptr<VXVoiceRecorder> self_;  // the shared instance's own handle, for the recorder
    mutable std::mutex mutex_;
    bool isRecording_ = false;  // guarded by mutex_
};
