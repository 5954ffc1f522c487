#pragma once

#include <string>
#include <string_view>

// A sanitized page renderer's reports, named in the app. The renderer may start no program, a
// symbolizer included (page-renderer/RendererRights.h): its sanitizer writes each frame of a
// stack by module and offset ("    #3 0x55d1c0 (/path/kqx-page-renderer+0x13eb4cd)"), and the
// app names the function, file and line of each as it passes the report on, with llvm-symbolizer
// found as the sanitizers find it (ASAN_SYMBOLIZER_PATH and the like, else on PATH). Test builds
// only: a build without a sanitizer has no reports. Any thread; each call starts the symbolizer
// once per module named and waits for it.
namespace ui::sanitizerframes {

// Whether a line (its line break or not) is a frame named by module and offset alone.
[[nodiscard]] bool isUnnamedFrame(std::string_view line);

// text with each of its unnamed frames given its function, file and line ("    #3 0x55d1c0 in
// ui::f() /path/File.cpp:12:3"), as a sanitizer that symbolises writes them; a frame the
// symbolizer does not know, or every frame when there is no symbolizer, stays as it was.
[[nodiscard]] std::string named(const std::string& text);

}  // namespace ui::sanitizerframes
