#pragma once

#include <memory>
#include <string>

namespace ui {
class ViewController;
}

// The one router of ad taps: the banner, the home carousels and the hot tiles hand it an ad's
// link type and target, and it opens what they name on the opener's navigation controller, so
// that the visitor gate applies:
//
//   "1"  a job seeker's resume, fetched by the user id in the target;
//   "2"  a company's introduction, fetched by the company id in the target;
//   "3"  the web page at the target;
//   "4"  the personal home page of the user id in the target;
//   "5"  the feed status with the id in the target;
//   anything else nothing.
//
// The screens of later subsystems are made by storyboard name (the names below) and reached
// through small interfaces (KQShowsResume, KQShowsCompany, KQShowsHomePage, KQShowsStatus).
class KQADUtil {
  public:
    KQADUtil() = delete;

    static constexpr const char* kResumeStoryboard = "KQResumeInfoController";
    static constexpr const char* kCompanyStoryboard = "KQPersonalHomePage";
    static constexpr const char* kCompanyScene = "KQPersonSkipCompanyInfoController";
    static constexpr const char* kHomePageStoryboard = "KQPersonalHomePageController";
    static constexpr const char* kStatusStoryboard = "KQStatusDetailController";
    static constexpr const char* kFetchingText = "正在获取数据";

    // Main thread. The opener is held weakly while a resume or a company is fetched: when it
    // is gone by the answer, nothing opens.
    static void ADClickWithType(const std::string& type, const std::string& path,
                                const std::shared_ptr<ui::ViewController>& viewController);
};
