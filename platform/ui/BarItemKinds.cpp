/*
 * Gives the words for system bar items and tells spaces from real buttons. The title lookup asks
 * the locale setting for the language first, then picks the word by item kind.
 */
#include "platform/ui/BarItemKinds.h"

#include "platform/base/Settings.h"

namespace ui {
namespace {

// The phone titles its system items in the language of the app's locale ("app.locale",
// zh_CN when unset).
bool titlesInChinese() {
    const std::string locale = base::Settings::string("app.locale");
    // rfind with position 0 tests the prefix alone, so "zh_CN" and "zh-Hant" both match while
    // "en_US" does not.
    return locale.empty() || locale.rfind("zh", 0) == 0;
}

}  // namespace

// The setting is read again on each call, so callers that keep the returned string keep the
// language of that moment.
std::string systemItemTitle(BarButtonSystemItem item) {
    const bool chinese = titlesInChinese();
    switch (item) {
        case BarButtonSystemItem::Done:
            return chinese ? "完成" : "Done";
        case BarButtonSystemItem::Cancel:
            return chinese ? "取消" : "Cancel";
        case BarButtonSystemItem::Edit:
            return chinese ? "编辑" : "Edit";
        case BarButtonSystemItem::Save:
            return chinese ? "存储" : "Save";
        case BarButtonSystemItem::Add:
            return "+";
        case BarButtonSystemItem::Compose:
            return chinese ? "撰写" : "Compose";
        case BarButtonSystemItem::Reply:
            return chinese ? "回复" : "Reply";
        case BarButtonSystemItem::Action:
            return chinese ? "分享" : "Action";
        case BarButtonSystemItem::FlexibleSpace:
        case BarButtonSystemItem::FixedSpace:
            return {};
    }
    // Reached just for a value outside the enumerators. With no default case, compilers can warn
    // when a new kind lacks a title.
    return {};
}

bool isSpace(const BarButtonItem& item) {
    // An empty systemItem compares unequal to both kinds, so no separate check for a value is
    // needed.
    return item.systemItem == BarButtonSystemItem::FixedSpace ||
           item.systemItem == BarButtonSystemItem::FlexibleSpace;
}

}  // namespace ui
