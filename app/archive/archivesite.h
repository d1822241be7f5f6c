#pragma once

#include "archiverun.h"

class TTestPlugIn;

// What an archive run asks the site module, through the module holder (looked up before each call):
// the article address from GetArticleURL, the picture links from ReadArticlePictures and the
// site's picture hosts from GetPictureHost. A module
// without ReadArticlePictures (an older one) leaves the run with the pictures the page shows.
ArchiveRun::Site ModuleArchiveSite(TTestPlugIn& module);
