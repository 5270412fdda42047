#pragma once
// Tables of samples stretched to another length and mapped onto 0..1.

// Linear interpolation of src (M points) onto dst (N points), first and last points kept.
// Nothing is written when N or M is below 1.
void YResampleTable(float* dst, int N, const float* src, int M);

// dst = (src - min) / (max - min); a table whose values all lie within 1e-20 is left as it is.
// src and dst may be the same.
void YNormalizeToUnitRange(const float* src, float* dst, int n);
