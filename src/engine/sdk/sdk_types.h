#pragma once
namespace ih {
// Adds the ad, splash-ad and analytics SDK types and enumerations to the type registry. Safe
// to call more than once.
void RegisterSdkTypes();
}  // namespace ih
