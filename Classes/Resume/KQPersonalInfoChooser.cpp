/*
 * Writes the tapped option through a member pointer, so one override serves choosers of different
 * fields.
 */
#include "Classes/Resume/KQPersonalInfoChooser.h"

#include "Classes/Resume/KQEditsPersonalInfo.h"

void KQPersonalInfoChooser::chooseOption(ui::ViewController& below, const std::string& option) {
    if (auto* editor = dynamic_cast<KQEditsPersonalInfo*>(&below)) editor->info().*field_ = option;
}
