// Writes the demo world's voice clips: a spoken-like sound (harmonics shaped by three formants,
// a gliding pitch, syllables and pauses), 16-bit PCM at 8 kHz, mono, encoded by the client's
// own AMR converter. Used by make_demo_conversations.py; build it against a build tree:
//   clang++ -std=c++20 -I. -Ibuild/test tools/messages/make_demo_voice.cpp \
//     build/test/im/client/libim_client.a build/test/platform/base/libplatform_base.a \
//     $(pkg-config --libs opencore-amrnb nettle uuid icu-uc icu-i18n libplist-2.0) [sanitizers of the tree]
//   ./a.out SECONDS FILE.amr
#include "im/client/VXAMRDataConverter.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5;
    const int rate = 8000;
    const int n = static_cast<int>(seconds * rate);
    std::string pcm;
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double syllable = std::fmod(t, 0.32);
        const int index = static_cast<int>(t / 0.32);
        const bool pause = (index % 5 == 4) || syllable > 0.26;
        const double f0 = 170 + 40 * std::sin(2 * M_PI * 0.7 * t) + 15 * (index % 3);
        phase += 2 * M_PI * f0 / rate;
        double s = 0;
        const double formants[3] = {700.0 + 200 * (index % 2), 1200.0 + 300 * (index % 3), 2500.0};
        for (int h = 1; h <= 14; ++h) {
            const double fh = f0 * h;
            double gain = 0;
            for (double f : formants) gain += std::exp(-std::pow((fh - f) / 180.0, 2));
            s += gain / h * std::sin(h * phase);
        }
        const double envelope = pause ? 0 : std::sin(M_PI * syllable / 0.26);
        const int v = static_cast<int>(9000 * envelope * s);
        const short sample = static_cast<short>(std::max(-32000, std::min(32000, v)));
        pcm.push_back(char(sample & 0xff));
        pcm.push_back(char((sample >> 8) & 0xff));
    }
    const auto amr = VXAMRDataConverter::sharedAMRDataConverter().encodeWAVEToAMR(pcm, 1, 16);
    if (!amr || argc < 3) return 1;
    std::ofstream(argv[2], std::ios::binary) << *amr;
    return 0;
}
