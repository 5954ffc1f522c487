#pragma once

// A web view at the phone's size filling a key window, its pages from a backend server on a
// loopback port: the fixture of the tests that open pages as the app does and look at them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/platform/ui/page-engine/PageInProcess.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

class WebViewInWindow : public ::testing::Test {
  public:
    // The phone's screen, in points.
    static constexpr double kWidth = 375, kHeight = 667;

  protected:
    // Starts the server, whose pages the test has set, and shows the view.
    void show() {
        ASSERT_GT(server.start(), 0);
        window->makeKeyAndVisible();
        window->addSubview(web);
        web->setLoader(ui::WebView::httpLoader());
    }
    // A view of its own in place of the one shown (it starts renderers of its own).
    void freshView(ui::Rect frame = ui::Rect::make(0, 0, kWidth, kHeight)) {
        web->removeFromSuperview();
        web = std::make_shared<ui::WebView>(frame);
        window->addSubview(web);
        web->setLoader(ui::WebView::httpLoader());
    }
    [[nodiscard]] std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }
    // Loads url until the load, its pictures and the layouts and paints they ask for are done.
    void open(const std::string& url) {
        web->loadRequest(url);
        ASSERT_TRUE(waitFor([&] { return settled(*web); })) << url;
        web->layoutIfNeeded();
    }
    [[nodiscard]] bool shownAsText() const {
        return std::dynamic_pointer_cast<ui::Label>(web->pageView()) != nullptr;
    }

    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, kWidth, kHeight));
    std::shared_ptr<ui::WebView> web = std::make_shared<ui::WebView>(ui::Rect::make(0, 0, kWidth, kHeight));
};

}  // namespace kqx::testing
