#pragma once

class TDataModule1;

// Brings an old database to the current schema, one version step after the
// other ("VS1" -> "VS2" -> "VS3"), all in one transaction: on any error
// nothing is changed, the data module's Version stays, and the error is
// thrown. Databases at "VS3" or without a version are left alone.
namespace SchemaUpgrade {
void run(TDataModule1 &dm);
}
