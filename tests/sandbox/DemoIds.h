#pragma once

// Ids of the demo data (sandbox/data) that the tests name.
namespace sandbox::testing {

// The demo seeker and the demo company, both with the password "demo123".
inline constexpr const char* kSeeker = "238514";
inline constexpr const char* kCompany = "561207";
// The visitor company: a company account of its own (password "908172k").
inline constexpr const char* kCompanyVisitor = "91437669";
// Posted by the authenticated company 561207, in "广东-深圳 罗湖区".
inline constexpr const char* kPosition = "810001";

}  // namespace sandbox::testing
