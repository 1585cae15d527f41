#pragma once
// The movie sub-views of the preview container: the media view (audio and
// video on the media engine) and the movie view, each wrapped as the
// CPreviewSubView the container drives. A program that plays media calls
// registerPreviewSubViews once before it makes its first preview.

void registerPreviewSubViews();
