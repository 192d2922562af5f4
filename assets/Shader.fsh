#version 100
// The vertex colour, times the texture where one is enabled.
precision mediump float;

varying lowp vec4 colour;
varying mediump vec2 texCoord;

uniform sampler2D texture;
uniform float isTextureEnabled;

void main()
{
    vec4 texel = texture2D(texture, texCoord);
    gl_FragColor = colour * mix(vec4(1.0), texel, isTextureEnabled);
}
