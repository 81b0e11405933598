.pragma library

// The rules the update pages share for handing a new application image to
// the network manager: only a download the version check allowed, and only
// with the image server's credentials set.

function hasCredentials(settings) {
    return !!settings && settings.imageServerUser !== "" && settings.imageServerPassword !== ""
}

function downloadEnabled(updateAvailable, updater, network, settings) {
    return updateAvailable && !!updater && updater.downloadAllowed && !!network && !network.busy
           && !network.installed && hasCredentials(settings)
}

// Why the download is off, or "" while it may run.
function downloadProblem(updater, settings) {
    if (updater && updater.downloadProblem !== "") return updater.downloadProblem
    if (!hasCredentials(settings)) return "Downloads need the image server's user name and password in the settings."
    return ""
}

function startDownload(updater, network, settings) {
    network.httpUser = settings.imageServerUser
    network.httpPass = settings.imageServerPassword
    network.downloadAppimage(updater.downloadUrl)
}
