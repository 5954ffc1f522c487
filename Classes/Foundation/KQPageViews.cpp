/*
 * Registers one observer for view controllers that turns their appearing and disappearing into
 * paired analytics calls, passing over screens without a page name.
 */
#include "Classes/Foundation/KQPageViews.h"

#include "platform/kits/Analytics.h"
#include "platform/ui/ViewController.h"

namespace KQPageViews {

void install() {
    ui::ViewController::setAppearanceObserver([](ui::ViewController& screen, bool appearing) {
        auto page = screen.pageName();
        if (!page) return;
        auto& analytics = kits::Analytics::shared();
        if (appearing)
            analytics.beginLogPageView(*page);
        else
            analytics.endLogPageView(*page);
    });
}

}  // namespace KQPageViews
