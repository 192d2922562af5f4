#pragma once

// A colour of the skeletal runtime: four channels from 0 to 1.
struct spColour
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};
