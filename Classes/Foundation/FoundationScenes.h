#pragma once

// Makes the foundation's storyboards and scenes known: sign-out, and the about page and feedback
// form that the personal centres of both roles open by scene.
// Repeating it is harmless (a second launch in the same process, test fixtures).
void registerFoundationScenes();
