/*
 * Shows one given place as a pin on a map that fills the screen. viewDidLoad builds the annotation
 * from location and locationName, so both must be set before the view loads. viewDidAppear then
 * zooms to the place and selects the pin, whose view comes from mapViewViewForAnnotation when the
 * map asks for it.
 */
#include "im/kit/conversation/VXLocationViewController.h"

#include <cstdio>

#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

void VXLocationViewController::viewDidLoad() {
    VXBaseViewController::viewDidLoad();
    auto root = view();
    mapView_ = std::make_shared<device::MapView>(root->bounds());
    mapView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root->addSubview(mapView_);

    annotation_ = std::make_shared<VXLocationViewControllerAnnotation>(location, locationName);
    // The delegate first, so that the pin the map asks for is this screen's.
    mapView_->setDelegate(std::shared_ptr<device::MapViewDelegate>(shared_from_this(), this));
    mapView_->addAnnotation(annotation_);

    // A title set beforehand is kept.
    if (title().empty()) {
        setTitle(VXKitLocalizedString("LocationInformation"));
        navigationItem().title = title();
    }
    configureNavigationBar();
}

void VXLocationViewController::configureNavigationBar() {
    auto back = VXKitUtility::makeBackButton(VXKitLocalizedString("Back"), 40,
                                             VXIM::sharedVXIM().globalNavigationBarTintColor());
    // Weak, because the screen owns the button that stores this handler.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    back->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<VXLocationViewController>(weak.lock()))
            self->leftBarButtonItemPressed();
    });
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
}

void VXLocationViewController::leftBarButtonItemPressed() {
    // Presented inside a navigation controller of its own: that is what goes.
    std::shared_ptr<ui::ViewController> presented = shared_from_this();
    if (auto nav = navigationController()) presented = std::static_pointer_cast<ui::ViewController>(nav);
    presented->dismissViewControllerAnimated(true);
}

void VXLocationViewController::viewDidAppear(bool animated) {
    VXBaseViewController::viewDidAppear(animated);
    // The map then keeps its region and no callout opens; the annotation was still added in
    // viewDidLoad.
    if (!location.isValid()) {
        std::fprintf(stderr, "%s\n", kInvalidLocationLog);
        return;
    }
    // Set without animation and before the selection, so the pin is already in view when its
    // callout opens.
    mapView_->setRegion({location, {kSpanDegrees, kSpanDegrees}}, false);
    mapView_->selectAnnotation(annotation_, true);
}

std::shared_ptr<device::AnnotationView> VXLocationViewController::mapViewViewForAnnotation(
    device::MapView& mapView, const std::shared_ptr<device::Annotation>& annotation) {
    // A reused pin keeps the colour and callout setting given when it was made.
    if (auto reused = mapView.dequeueReusableAnnotationViewWithIdentifier(kPinReuseIdentifier)) return reused;
    auto pin = std::make_shared<device::PinAnnotationView>(annotation, kPinReuseIdentifier);
    pin->setPinColor(device::PinAnnotationColor::Green);
    // Without this, selecting the annotation in viewDidAppear would show no callout.
    pin->setCanShowCallout(true);
    return pin;
}
