#pragma once

namespace quillav {

// The maker's contact data, shown on the support page and opened from the window. One place,
// so that a change of address touches nothing else.
inline constexpr char kMakerName[] = "KELTRA Software";
inline constexpr char kMakerStreet[] = "Musterstraße 1";
inline constexpr char kMakerTown[] = "12345 Musterstadt";
inline constexpr char kMakerCountry[] = "Deutschland";
inline constexpr char kMakerPhone[] = "+49 123 456789-0";
inline constexpr char kMakerFax[] = "+49 123 456789-9";
inline constexpr char kMakerEmail[] = "support@quillaverendorix.example";
inline constexpr char kMakerWebAddress[] = "https://www.quillaverendorix.example/";
inline constexpr char kMakerForumAddress[] = "https://forum.quillaverendorix.example/";

}  // namespace quillav
