// The demo backend's company pages: a company's open positions, the recommended companies and
// following companies.
#include <nlohmann/json.hpp>

#include "sandbox/DemoData.h"

namespace sandbox {
namespace {

const Endpoint kEndpoints[] = {
    {"", "", Access::Open, nullptr},
};

}  // namespace

EndpointTable companyPagesEndpoints() {
    return EndpointTable(kEndpoints).first(0);
}

}  // namespace sandbox
