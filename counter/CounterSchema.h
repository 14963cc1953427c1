#pragma once

// The counter's own tables, after everything below the counter.
void registerCounterSchema();
