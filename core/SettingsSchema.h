#pragma once

// The settings window's own tables (pick-up presets, requirement phrases)
// and the settings rows a new shop starts with.
void registerSettingsSchema();
