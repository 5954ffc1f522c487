/*
 * Turns the backend's answer into plain lists and keeps one process-wide copy of them together
 * with a flattened list of names. requestClasses touches no stored state and reports through done;
 * loadDataWithSuccess builds on it, stores the lists, rebuilds the names and then calls back.
 * Parsing is all or nothing, so the stored lists come from one complete answer.
 */
#include "Classes/Jobs/KQPositionClassificationsModel.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/base/Reset.h"

namespace {

// The names of an answer's list; nullopt when the list or an entry is not what the backend
// sends, so that a malformed answer is taken as no answer.
template <class Entry, class Make>
std::optional<std::vector<Entry>> entries(const nlohmann::json& record, const char* key, Make make) {
    auto found = record.find(key);
    if (found == record.end() || !found->is_array()) return std::nullopt;
    std::vector<Entry> result;
    for (const auto& item : *found) {
        if (!item.is_object()) return std::nullopt;
        auto entry = make(item);
        if (!entry) return std::nullopt;
        result.push_back(std::move(*entry));
    }
    return result;
}

std::optional<KQPositionClassificationsModel::Data> dataOf(const nlohmann::json& envelope) {
    using Model = KQPositionClassificationsModel;
    const nlohmann::json record = KQBackendRequest::lastUserInfo(envelope);
    if (!record.is_object()) return std::nullopt;
    auto hot = entries<Model::HotPosition>(record, "popularJob", [](const nlohmann::json& item) {
        return std::optional<Model::HotPosition>(Model::HotPosition{KQBackendRequest::text(item, "name")});
    });
    auto classes = entries<Model::JobClass>(record, "jobtypeList", [](const nlohmann::json& item) {
        std::optional<Model::JobClass> jobClass(Model::JobClass{KQBackendRequest::text(item, "name"), {}});
        auto sub = item.find("jobtype");
        // A class without sub-classes may come without the list.
        if (sub == item.end() || sub->is_null()) return jobClass;
        // An empty optional makes entries drop the whole list, so a jobtype of another kind
        // rejects the answer and not just this class.
        if (!sub->is_array()) return std::optional<Model::JobClass>();
        for (const auto& subClass : *sub) {
            if (!subClass.is_object()) return std::optional<Model::JobClass>();
            jobClass->jobtype.push_back(KQBackendRequest::text(subClass, "name"));
        }
        return jobClass;
    });
    // Both lists are required: an answer with popularJob but without jobtypeList counts as
    // malformed.
    if (!hot || !classes) return std::nullopt;
    return Model::Data{std::move(*hot), std::move(*classes)};
}

}  // namespace

KQPositionClassificationsModel& KQPositionClassificationsModel::shareInstance() {
    static KQPositionClassificationsModel* instance = [] {
        auto* model = new KQPositionClassificationsModel();
        // The hook empties the lists but keeps the object, so references handed out earlier stay
        // valid and the captured pointer cannot dangle.
        base::registerReset([model] {
            model->data_.reset();
            model->allPosition_.reset();
        });
        return model;
    }();
    return *instance;
}

void KQPositionClassificationsModel::requestClasses(std::function<void(std::optional<Data>)> done) {
    auto account = KQAccountTool::account();
    KQBackendRequest::post(
        KQService::Center, "MemberContacts", "GetpPopularAndJobClass",
        KQBackendRequest::accountHeaders(account.get()),
        [done](const nlohmann::json& envelope) {
            if (!KQBackendRequest::accepted(envelope)) return done(std::nullopt);
            done(dataOf(envelope));
        },
        [done] { done(std::nullopt); });
}

void KQPositionClassificationsModel::loadDataWithSuccess(std::function<void()> success) {
    requestClasses([this, success = std::move(success)](std::optional<Data> data) {
        // Lists from an earlier success stay in place when a later load fails.
        if (!data) return;
        data_ = std::move(data);
        // The names derive from data_, so they are rebuilt before success runs and can read them.
        allPositionWithData();
        if (success) success();
    });
}

// A class A with sub-classes B and C, followed by a class D with none, gives A, B, C, D. Without
// data the result is an empty list, not an absent one.
void KQPositionClassificationsModel::allPositionWithData() {
    std::vector<std::string> names;
    if (data_) {
        for (const auto& jobClass : data_->jobtypeList) {
            names.push_back(jobClass.name);
            names.insert(names.end(), jobClass.jobtype.begin(), jobClass.jobtype.end());
        }
    }
    allPosition_ = std::move(names);
}
