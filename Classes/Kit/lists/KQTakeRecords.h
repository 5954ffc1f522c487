#pragma once

// For .cpp files only: it brings in the JSON library and the record mapper.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "platform/base/RecordMapper.h"

// A page's rows put into a list at the placement; returns how many came.
template <class Record>
std::size_t KQPlaceRecords(std::vector<std::shared_ptr<Record>>& records,
                           std::vector<std::shared_ptr<Record>> page, KQPagedList::Placement placement) {
    if (placement == KQPagedList::Placement::Replace) records.clear();
    const auto at = placement == KQPagedList::Placement::Front ? records.begin() : records.end();
    records.insert(at, std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    return page.size();
}

// A page's `userInfo` mapped to records and put into a list at the placement; returns how many
// came (none when it is not an array).
template <class Record>
std::size_t KQTakeRecords(std::vector<std::shared_ptr<Record>>& records, const nlohmann::json& userInfo,
                          KQPagedList::Placement placement) {
    std::vector<std::shared_ptr<Record>> page;
    for (auto& record : base::recordsFromJson<Record>(userInfo))
        page.push_back(std::make_shared<Record>(std::move(record)));
    return KQPlaceRecords(records, std::move(page), placement);
}
