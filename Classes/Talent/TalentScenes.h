#pragma once

// Makes the talent screens known by name: resumes as a company sees them, the resume search and its
// results, resume management and the resumes a posted position received.
// Repeating it is harmless (a second launch in the same process, test fixtures).
void registerTalentScenes();
