#pragma once

// Makes the resume's storyboards and scenes known: the resume overview and its editors, the resume
// states, the application records and the recruiters' letters.
// Repeating it is harmless (a second launch in the same process, test fixtures).
void registerResumeScenes();
