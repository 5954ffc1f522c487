#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceProfile.h"
#include "tests/im/client/FacadeServerFixture.h"

namespace kittest {

// Follows the public service as the signed-in user and waits for the answer, which stores the
// service's profile; the test fails when the service refuses or no profile was stored.
inline void followPublicService(unsigned type, const std::string& serviceId) {
    auto answered = std::make_shared<Reported<int>>();
    VXIMClient::sharedVXIMClient().subscribePublicService(
        type, serviceId, [answered] { answered->add(0); }, [answered](int code) { answered->add(code); });
    ASSERT_TRUE(answered->waitForCount(1));
    ASSERT_EQ(answered->all().front(), 0);
    ASSERT_NE(VXIMClient::sharedVXIMClient().getPublicServiceProfile(type, serviceId), nullptr);
}

}  // namespace kittest
