/*
 * Wraps one platform recorder behind a shared instance. Starting sets the session to record and
 * creates the recorder if none is kept; stopping reads the file back and hands over bytes and
 * length, while cancelling deletes the file. Both then return the session to playback and
 * deactivate it. isRecording_ is a copy of the recorder's state, refreshed after each of these
 * steps and in the recorder's callbacks, so that other threads need not touch recorder_.
 */
#include "im/kit/conversation/VXVoiceRecorder.h"

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"

namespace {

constexpr const char* kRecordFileName = "tempAC.caf";

// The notify flag is the opposite of active: other audio is told when the session is given up, not
// when it is taken.
void setSession(const char* category, bool active) {
    auto& session = device::AudioSession::sharedInstance();
    // A session that refuses is no reason not to record or stop.
    (void)session.setCategory(category);
    (void)session.setActive(active, /*notifyOthersOnDeactivation=*/!active);
}

}  // namespace

VXVoiceRecorder& VXVoiceRecorder::defaultVoiceRecorder() {
    static std::shared_ptr<VXVoiceRecorder>* instance = [] {
        auto* shared = new std::shared_ptr<VXVoiceRecorder>(new VXVoiceRecorder);
        (*shared)->self_ = *shared;
        base::registerReset([shared] { (*shared)->reset(); });
        return shared;
    }();
    return **instance;
}

VXVoiceRecorder::VXVoiceRecorder() {
    recordSettings_.formatID = device::kAudioFormatLinearPCM;
    // One channel of 16-bit samples at this rate makes 8000 x 2 = 16000 bytes a second, so ten
    // seconds hold 160000 bytes of samples.
    recordSettings_.sampleRate = 8000.0;
    recordSettings_.numberOfChannels = 1;
    recordSettings_.linearPCMBitDepth = 16;
    recordSettings_.linearPCMIsNonInterleaved = false;
    recordSettings_.linearPCMIsFloat = false;
    recordSettings_.linearPCMIsBigEndian = false;
    recordTempFileURL_ = base::files::join(base::paths::tmp(), kRecordFileName);
}

void VXVoiceRecorder::reset() {
    recorder_.reset();
    voiceRecorderDelegate_.reset();
    // The sandbox folder of the next test may be another one.
    recordTempFileURL_ = base::files::join(base::paths::tmp(), kRecordFileName);
    std::lock_guard lock(mutex_);
    isRecording_ = false;
}

bool VXVoiceRecorder::startRecordWithObserver(std::weak_ptr<VXVoiceRecorderDelegate> observer) {
    voiceRecorderDelegate_ = std::move(observer);
    setSession(device::kAudioSessionCategoryRecord, true);
    // A recorder that ended by itself is still held, since the finish callback does not drop it;
    // it is used again with its delegate and metering in place.
    if (!recorder_) {
        recorder_ = device::AudioRecorder::create(recordTempFileURL_, recordSettings_);
        if (recorder_) {
            recorder_->setDelegate(std::static_pointer_cast<device::AudioRecorderDelegate>(self_.lock()));
            recorder_->setMeteringEnabled(true);
        }
    }
    bool started = false;
    if (recorder_) {
        (void)recorder_->prepareToRecord();
        started = recorder_->record();
    }
    refreshIsRecording();
    return started;
}

void VXVoiceRecorder::stopRecord(const std::function<void(const std::string& data, double duration)>& block) {
    if (!recorder_) return;
    // The length first, then the stop, and only then the file: a recorder writes its last
    // block and the data size when it stops, so a file read before would lose both.
    const double duration = recorder_->currentTime();
    const std::string url = recorder_->url();
    recorder_->stop();
    recorder_.reset();
    refreshIsRecording();
    // A file that cannot be read becomes an empty string, and block is still called with the
    // length.
    const std::string data = base::files::read(url).value_or(std::string());
    setSession(device::kAudioSessionCategoryPlayback, false);
    if (block) block(data, duration);
}

bool VXVoiceRecorder::cancelRecord() {
    // Dropped before the stop, so a finish callback caused by cancelling reaches no observer.
    voiceRecorderDelegate_.reset();
    bool cancelled = false;
    if (recorder_ && recorder_->isRecording()) {
        recorder_->stop();
        (void)recorder_->deleteRecording();
        recorder_.reset();
        cancelled = true;
    }
    refreshIsRecording();
    setSession(device::kAudioSessionCategoryPlayback, false);
    return cancelled;
}

double VXVoiceRecorder::updateMeters() {
    double power = 0;
    if (recorder_) {
        recorder_->updateMeters();
        power = recorder_->averagePowerForChannel(0);
    }
    // 0.00625 is 1/160, which maps -160..0 dB to 0..1: -40 dB gives 120 x 0.00625 = 0.75. Without
    // a recorder, power stays 0.
    return (power + 160) * 0.00625;
}

bool VXVoiceRecorder::isRecording() const {
    std::lock_guard lock(mutex_);
    return isRecording_;
}

void VXVoiceRecorder::refreshIsRecording() {
    // The recorder is asked before the lock is taken, so the mutex covers the flag alone and is
    // not held during a call into the platform.
    const bool recording = recorder_ && recorder_->isRecording();
    std::lock_guard lock(mutex_);
    isRecording_ = recording;
}

void VXVoiceRecorder::audioRecorderDidFinishRecording(device::AudioRecorder& recorder, bool successfully) {
    if (auto delegate = voiceRecorderDelegate_.lock())
        delegate->VXVoiceAudioRecorderDidFinishRecording(successfully);
    // One observer serves one recording: it is told first, then released.
    // startRecordWithObserver() sets the next one.
    voiceRecorderDelegate_.reset();
    refreshIsRecording();
}

void VXVoiceRecorder::audioRecorderEncodeErrorDidOccur(device::AudioRecorder& recorder,
                                                       const device::AudioSessionError& error) {
    if (auto delegate = voiceRecorderDelegate_.lock())
        delegate->VXVoiceAudioRecorderEncodeErrorDidOccur(error);
    voiceRecorderDelegate_.reset();
    refreshIsRecording();
}
