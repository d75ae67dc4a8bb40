/*
 * Releases samples without any pool, by deleting them at once.
 */
#include "runtime/MouseData.h"
void FreeMouseData(ZVCMouseData* sample) { delete sample; }
void RecycleMouseDataArray(Array<ZVCMouseData*>& samples, int) { samples.DeleteAll(); }
