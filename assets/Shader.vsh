#version 100
// Screen pixels in, clip space out; colour and texture coordinate pass through.
attribute vec2 position;
attribute vec4 sourceColour;
attribute vec2 texCoordIn;

uniform mat4 projection;
// Described over stored height of the bound texture: pages store only their visible rows.
uniform float rowScale;

varying lowp vec4 colour;
varying mediump vec2 texCoord;

void main()
{
    colour = sourceColour;
    texCoord = vec2(texCoordIn.x, texCoordIn.y * rowScale);
    gl_Position = projection * vec4(position, 0.0, 1.0);
}
