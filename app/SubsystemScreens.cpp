#include "app/SubsystemScreens.h"

#include "Classes/Community/CommunityScenes.h"
#include "Classes/Company/CompanyScenes.h"
#include "Classes/Foundation/FoundationScenes.h"
#include "Classes/Jobs/JobsScenes.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Resume/ResumeScenes.h"
#include "Classes/Talent/TalentScenes.h"

namespace kqx::app {

// Each subsystem registers its own storyboards and scenes; a screen reaches a later subsystem's
// only by name, so all of them must be known before the first screen shows.
void registerSubsystemScreens() {
    registerFoundationScenes();
    registerJobsScenes();
    registerResumeScenes();
    registerCompanyScenes();
    registerTalentScenes();
    registerCommunityScenes();
    registerMessagingScenes();
}

}  // namespace kqx::app
