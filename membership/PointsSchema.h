#pragma once

// The points payments and the card-change log.
void registerPointsSchema();
