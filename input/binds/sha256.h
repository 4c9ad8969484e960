// SHA-256 of a byte string, for the stable identities of controllers.
#pragma once

#include <cstddef>
#include <cstdint>

void input_sha256(const void *data, size_t len, uint8_t out[32]);
// 64 lower-case hexadecimal digits and a NUL.
void input_sha256_hex(const void *data, size_t len, char out[65]);
