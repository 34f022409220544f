/*
 * Adds two ints inline; the sum must fit an int.
 */
#pragma once

namespace quelvo {
inline int   crowded( int a,int b ) {return a+b;}
}
