#pragma once

#include <cstdint>
#include <string>

namespace backend {

// A PNG file of one colour, 8-bit RGB: the graph's pictures and the house adverts' picture.
std::string solidPng(int _width, int _height, uint8_t _red, uint8_t _green, uint8_t _blue);

} // namespace backend
