#include "im/kit/services/VXPublicServiceSearchViewController.h"

#include "im/kit/core/VXKitUtility.h"

VXPublicServiceSearchViewController::VXPublicServiceSearchViewController()
    : ui::TableViewController(ui::TableViewStyle::Plain) {}

void VXPublicServiceSearchViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle(VXKitLocalizedString("SearchPublicService"));
}
