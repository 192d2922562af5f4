#pragma once

// The content of the daily challenges' special kind (summer treats: the content pack
// "dlc_summer_treats" and resource pack 235). Each reads the running application's
// daily challenges settings for the kind; the normal kind needs no content.
namespace Kelvane::Fizzgrove::DailyChallengesContent {

// The normal kind: true; summer treats: resource pack 235 is loaded; other: false.
bool IsResourcePackLoaded();
// Summer treats: loads resource pack 235 unless loaded.
void LoadResourcePack();
// Summer treats: unloads resource pack 235 whole when loaded.
void UnloadResourcePack();
// Summer treats: enables its content pack (priority 1).
void EnableContentPack();
// Mounts the enabled installed packs first; the normal kind: true; summer treats: its
// content pack is mounted; other: false.
bool IsContentPackReady();

} // namespace Kelvane::Fizzgrove::DailyChallengesContent
