.pragma library
// Rich text (StyledText, RichText) takes the application's own markup only.
// Every text from outside it (controller messages, file and plan names,
// what other hosts send, settings) goes through escape() on its way in, so
// that it reads as it is and never as markup.

// The text as it reads: "&", "<", ">" and quotes shown as such, and its line
// breaks kept.
function escape(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                       .replace(/"/g, "&quot;").replace(/\n/g, "<br>")
}

// A link to url with the label text (shown as it reads). Rich text keeps an
// address as written, so whatever could end the attribute is percent-encoded.
function link(url, text) {
    var address = String(url).replace(/["'<>\s]/g, function (c) {
        return c === "'" ? "%27" : encodeURIComponent(c)
    })
    return "<a href=\"" + address + "\">" + escape(text) + "</a>"
}
