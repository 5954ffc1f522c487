#pragma once

// The friend list of a user with many friends, as the backend answers it, and the baseline
// every friends benchmark measures against: what any reader of that answer must do.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Messaging/UserModel.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Settings.h"

namespace kqx::bench {

inline std::string friendId(int index) {
    return std::to_string(3000000 + index);
}

// The answer of `friends` friends, enciphered with the transport key; with portraits or without
// (a benchmark that lays out rows leaves picture loading to the image loader's own measure).
inline std::string friendsAnswer(int friends, bool portraits) {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < friends; ++i)
        rows.push_back(
            {{"FriendId", friendId(i)},
             {"FriendName", "好友 " + std::to_string(i) + " 珠宝设计"},
             {"FriendHeadPath",
              portraits ? "http://127.0.0.1:18081/home/api/Portraits/" + friendId(i) + ".png" : ""}});
    const nlohmann::json answer = {{"status", "1"}, {"message", ""}, {"count", friends}, {"userInfo", rows}};
    return Des::encryptWithContent(answer.dump(), 0, base::Settings::string("backend.cipherKey", "quorvale"));
}

// The baseline: the answer decoded and its rows mapped into UserModels.
inline void decodeAndMapFriends(benchmark::State& state, const std::optional<std::string>& cipherText,
                                int friends) {
    for (auto _ : state) {
        auto envelope = Des::dealWithData(cipherText);
        if (!envelope) state.SkipWithError("the answer did not decode");
        std::vector<UserModel> users;
        users.reserve(static_cast<std::size_t>(friends));
        for (const auto& row : (*envelope)["userInfo"]) users.push_back(base::recordFromJson<UserModel>(row));
        benchmark::DoNotOptimize(users);
    }
}

}  // namespace kqx::bench
