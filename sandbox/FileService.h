#pragma once

#include <atomic>
#include <cstdint>

namespace sandbox {

class FileStorageServer;
class MessagingServer;

// The messaging service's side of media files: "qnTkn" answers a fresh upload token of the
// file-storage server ("GetQNupTokenOutput": token, deadline one hour ahead in
// milliseconds) and "qnUrl" the download URL of an uploaded key ("AddUnpushPeriodInput":
// startTime), or status 1 for a key the server does not hold. Tests may refuse the token
// query with a status of their choice. The file server and this service must outlive the
// messaging server's use of the routes (stop the messaging server first).
class FileService {
  public:
    explicit FileService(FileStorageServer& files) : files_(files) {}

    // Routes "qnTkn" and "qnUrl" of the server to this service.
    void install(MessagingServer& server);

    // A status other than 0 refuses every later "qnTkn" with it.
    void setTokenStatus(uint16_t status) { tokenStatus_.store(status); }

  private:
    FileStorageServer& files_;
    std::atomic<uint16_t> tokenStatus_{0};
};

}  // namespace sandbox
