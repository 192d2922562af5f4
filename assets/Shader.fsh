#version 100
// The vertex colour times the texture; shapes sample a white texel. One multiply and no
// uniform switch: a software rasteriser runs a shader this plain on its fast 8-bit path.
precision mediump float;

varying lowp vec4 colour;
varying mediump vec2 texCoord;

uniform sampler2D texture;

void main()
{
    gl_FragColor = texture2D(texture, texCoord) * colour;
}
