#pragma once

namespace korvel {

class PreviewView;

// What a screen reader finds in the preview: a list of its rows, each read as its names
// now and new with the mark and its reason ("IMG_4001.JPG → Urlaub 1.JPG", "Der Name
// kommt doppelt vor."). Rows are made for the screen reader as it asks for them.
void InstallPreviewAccessibility();

// The rows changed: the screen reader's rows are made anew.
void ForgetAccessibleRows(PreviewView* view);

// The user moved to row: the screen reader reads it.
void TellCurrentRow(PreviewView* view, int row);

}  // namespace korvel
