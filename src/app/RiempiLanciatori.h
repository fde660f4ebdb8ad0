#pragma once

// Fills the table through which screens open screens of higher folders (see Lanciatori.h): the
// program does it at start-up, before the first screen is shown.
void RiempiLanciatori();
