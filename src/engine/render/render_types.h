#pragma once
namespace ih {
// Registers the render module's components, assets and enumerations. Safe to call again.
void RegisterRenderTypes();
}  // namespace ih
