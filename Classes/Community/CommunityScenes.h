#pragma once

// Makes the community's storyboards and scenes known: the feed tab and a status's detail, the
// personal home pages, the seeker's "me" tab, and the pages both personal centres open (the
// lottery, rewards, following and fans, gold-coin and experience details).
// Repeating it is harmless (a second launch in the same process, test fixtures).
void registerCommunityScenes();
