#pragma once

// Makes the job search's storyboards and scenes known: the seeker's home and search tabs, the
// result panels, position and company pages, the favourites.
// Repeating it is harmless (a second launch in the same process, test fixtures).
void registerJobsScenes();
