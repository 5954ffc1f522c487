#pragma once

// Makes the resume results' three filter panels known as scenes of the storyboard
// "KQSearchResumeController": "KQWorkExperienceFilterController", "KQEducationFilterController"
// and "KQResumeMoreFilterController". Repeating it is harmless.
void registerResumeSearchFilterScenes();
