#pragma once

// The cold editor-open benchmark measures the first editor of a process, so it starts the
// benchmark binary again for every measurement with this option: that process opens one editor,
// prints its times and exits.
inline constexpr const char* coldEditorOpenOption = "--cold-editor-open";

// Opens and paints one editor in this (fresh) process and prints the times for the parent.
int runColdEditorOpen();
