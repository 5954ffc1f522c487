#pragma once

// Makes the company's storyboards and scenes known: its home tab and centre, the posted positions
// and the posting form, the company information, introduction, contacts and qualification.
// Repeating it is harmless (a second launch in the same process, test fixtures).
void registerCompanyScenes();
